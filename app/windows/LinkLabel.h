#pragma once
#include <QLabel>
#include <QString>

// A label that shows `text` as a link to `url` and opens it with the
// desktop's default handler when clicked, saying so in a box when nothing
// could open it; the address is its tool tip.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    void SetLink(const QString& text, const QString& url);
    const QString& Url() const { return url_; }

private:
    QString url_;
};
