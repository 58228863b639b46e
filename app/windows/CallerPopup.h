#pragma once
#include <QDialog>
#include <QTimer>
#include <string>

class QLabel;

// The caller pop-up: name, company and number of the incoming caller in large
// blue letters, above every other window, for 20 seconds or until the user
// closes it. Fixed size: long texts are cut at the window's edge.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    static constexpr int kShowMilliseconds = 20000;

    // Sets the caption and the three texts (Windows-1252) and shows the
    // window, modal for the whole program, when it is hidden. Returns at
    // once: the window closes itself after kShowMilliseconds or when the
    // user closes it.
    void ShowCaller(const std::string& caption, const std::string& name, const std::string& number,
                    const std::string& company);

    QLabel* Label3 = nullptr;  // name
    QLabel* Label6 = nullptr;  // company
    QLabel* Label4 = nullptr;  // number
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};
