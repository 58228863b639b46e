#pragma once
#include <QDialog>

// The About box: the program icon, "Brisa Ringlore XP", the version "V1.5h XP"
// in bold, a link to the web site and "OK". It does nothing else.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// The web site behind the links of the About box and the General setup.
inline constexpr const char* kVendorSiteUrl = "https://brisa-ringlore.example.org/";
