/*
 * Builds the About dialog: the program icon at the top left, beside a column holding the product
 * name, the version in bold and a link to the web site, with a single OK button beneath that
 * accepts and closes the dialog.
 */
#include "app/windows/AboutBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/windows/LinkLabel.h"
#include "app/windows/ProgramIcon.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon());
    icon->setFixedSize(32, 32);

    auto* product = new QLabel(QStringLiteral("Brisa Ringlore XP"), this);
    auto* version = new QLabel(QStringLiteral("V1.5h XP"), this);
    // The bold font is a copy of the version label's own font with only the weight changed, so
    // family and size still follow the platform style.
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    auto* link = new LinkLabel(this);
    link->SetLink(QString::fromLatin1(kVendorSiteUrl), QString::fromLatin1(kVendorSiteUrl));

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addWidget(link);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog exactly the size its layout asks for, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
