#pragma once
// Every modal question the program asks the user goes through here: message
// boxes and the file dialogs. Tests install a seam that records what was
// asked and gives the next answer, so no test ever waits on a dialog.
#include <QString>
#include <string>

class QWidget;

namespace ui {

enum class BoxKind { Information, Warning, Error };

// What a test puts in place of the real dialogs.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // A box with an OK button.
    virtual void Message(BoxKind kind, const std::string& text) = 0;
    // The same for a text that may hold characters Windows-1252 lacks; by
    // default it reaches Message with those characters as '?'.
    virtual void UnicodeMessage(BoxKind kind, const QString& text);
    // A box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The save-file dialog; an empty result means the user cancelled.
    virtual QString SaveFileName(const QString& filter, const QString& defaultSuffix) = 0;
    // The open-file dialog; an empty result means the user cancelled, as
    // does a seam that gives no answer.
    virtual QString OpenFileName(const QString& filter);
};

// Installs `seam` (nullptr puts the real dialogs back).
void SetDialogSeam(DialogSeam* seam);

// From now on no dialog is shown: the program is ending on a signal. A
// message goes to standard error instead, a question is answered No and a
// save-file dialog is cancelled.
void SuppressDialogs();

// A modal box with OK showing `text` (Windows-1252; CR breaks the line).
void ShowMessage(QWidget* parent, const std::string& text, BoxKind kind = BoxKind::Information);

// The same for a text that may hold any character, such as one the user
// typed that the program's files cannot store.
void ShowUnicodeMessage(QWidget* parent, const QString& text, BoxKind kind = BoxKind::Information);

// A modal warning box with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const std::string& text);

// A modal save-file dialog offering `filter`, adding `defaultSuffix` to a
// name without one; it asks nothing before an existing file is replaced.
// Returns the chosen path, or an empty text when the user cancelled.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);

// A modal open-file dialog offering `filter` and accepting only a file that
// exists. Returns the chosen path, or an empty text when the user cancelled.
QString AskOpenFileName(QWidget* parent, const QString& filter);

}  // namespace ui
