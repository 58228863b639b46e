/*
 * Paints the program's icon into a transparent 32 by 32 pixmap, layer by layer: a rounded case, a
 * green display with five digit shapes, then a red lamp and two grey keys, each drawn over the
 * case.
 */
#include "app/windows/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProgramIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The unit's case.
    painter.setPen(QPen(QColor(30, 30, 30), 1));
    painter.setBrush(QColor(70, 80, 95));
    // Edges at half-pixel positions put the one-pixel outlines on pixel centres, so antialiasing
    // keeps them sharp.
    painter.drawRoundedRect(QRectF(1.5, 6.5, 29, 21), 3, 3);
    // Its display with a number on it.
    painter.setBrush(QColor(150, 220, 140));
    painter.drawRect(QRectF(4.5, 9.5, 23, 9));
    painter.setPen(QPen(QColor(20, 60, 20), 1.2));
    for (int digit = 0; digit < 5; ++digit) {
        // Digit n starts at x = 7 + 4n (7, 11, 15, 19, 23); the last ends at 25, inside the
        // display's right edge at 27.5.
        const double x = 7 + digit * 4;
        painter.drawLine(QPointF(x, 11.5), QPointF(x + 2, 11.5));
        painter.drawLine(QPointF(x + 2, 11.5), QPointF(x + 2, 16.5));
        painter.drawLine(QPointF(x, 16.5), QPointF(x + 2, 16.5));
    }
    // The lamp and two keys.
    painter.setPen(QPen(QColor(30, 30, 30), 1));
    painter.setBrush(QColor(230, 40, 40));
    painter.drawEllipse(QRectF(5, 20.5, 4, 4));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(QRectF(16.5, 21, 4, 3));
    painter.drawRect(QRectF(22.5, 21, 4, 3));
    return picture;
}
