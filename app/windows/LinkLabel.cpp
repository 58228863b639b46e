#include "app/windows/LinkLabel.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/windows/ErrorBoundary.h"
#include "app/windows/UserDialogs.h"

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString&) {
        ui::Guarded(this, [this] {
            // False when nothing could open it (no browser on this desktop):
            // the user is told rather than left clicking a dead link.
            if (!QDesktopServices::openUrl(QUrl(url_))) {
                ui::ShowUnicodeMessage(
                    this, QStringLiteral("No web browser could be opened to show this address:\n%1").arg(url_),
                    ui::BoxKind::Warning);
            }
        });
    });
}

void LinkLabel::SetLink(const QString& text, const QString& url) {
    url_ = url;
    setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    setToolTip(url);
}
