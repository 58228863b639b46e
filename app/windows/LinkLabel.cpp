#include "app/windows/LinkLabel.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/windows/ErrorBoundary.h"

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString&) {
        ui::Guarded(this, [this] { QDesktopServices::openUrl(QUrl(url_)); });
    });
}

void LinkLabel::SetLink(const QString& text, const QString& url) {
    url_ = url;
    setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    setToolTip(url);
}
