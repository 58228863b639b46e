/*
 * Shows the incoming caller's details in a fixed-size, always-on-top, application-modal dialog.
 * The constructor places three small captions and three large blue value labels at fixed
 * coordinates. ShowCaller fills the value labels and shows the window only when it is hidden.
 * showEvent starts the single-shot timer on each showing, and its timeout rejects the dialog. done
 * stops the timer whichever way the dialog closes, so no timeout fires after it has closed.
 */
#include "app/windows/CallerPopup.h"

#include <QLabel>

#include "app/windows/QtText.h"

namespace {

// A true `value` gives the blue colour used for the caller's texts. A label is the pixel font size
// plus 16 pixels high: 35 for a 19-pixel caption and 48 for a 32-pixel value.
QLabel* MakeLabel(QWidget* parent, const char* text, int pixelHeight, bool value, int x, int y, int width) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setPixelSize(pixelHeight);
    label->setFont(font);
    if (value) label->setStyleSheet(QStringLiteral("color: #0000FF;"));
    // A fixed place and width: a long text is cut at the edge and never
    // makes the window grow.
    label->setGeometry(x, y, width, pixelHeight + 16);
    return label;
}

}  // namespace

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Call..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(452, 185);
    // Modal as before, without a loop of its own: whoever shows it goes on.
    setWindowModality(Qt::ApplicationModal);

    // Captions are 130 - 12 = 118 pixels wide, and values are 452 - 130 - 8 = 314 pixels wide,
    // leaving an 8-pixel margin at the right edge.
    constexpr int captionX = 12, valueX = 130, valueWidth = 452 - valueX - 8;
    MakeLabel(this, "NAME:", 19, false, captionX, 30, valueX - captionX);
    MakeLabel(this, "COMPANY:", 19, false, captionX, 85, valueX - captionX);
    MakeLabel(this, "NUMBER:", 19, false, captionX, 140, valueX - captionX);
    // Each value label starts 16 pixels above its caption (14 against 30), because its larger font
    // makes it taller.
    Label3 = MakeLabel(this, "Name", 32, true, valueX, 14, valueWidth);
    Label6 = MakeLabel(this, "Company", 32, true, valueX, 69, valueWidth);
    Label4 = MakeLabel(this, "Number", 32, true, valueX, 124, valueWidth);

    Timer1.setSingleShot(true);
    Timer1.setInterval(kShowMilliseconds);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        Timer1.stop();
        reject();
    });
}

void TForm11::ShowCaller(const std::string& caption, const std::string& name, const std::string& number,
                         const std::string& company) {
    setWindowTitle(ToQString(caption));
    Label3->setText(ToQString(name));
    Label6->setText(ToQString(company));
    Label4->setText(ToQString(number));
    // The texts are replaced even while the window is showing, but show() is skipped then, so no
    // showEvent occurs and the running countdown is not restarted.
    if (isVisible()) return;
    show();
}

void TForm11::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    Timer1.start();  // a fresh 20 seconds for every showing
}

void TForm11::done(int result) {
    Timer1.stop();
    QDialog::done(result);
}
