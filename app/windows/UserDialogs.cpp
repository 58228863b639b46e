/*
 * Sends every message box, yes/no question and file dialog down one of three paths, checked in
 * this order on each call: an installed seam, suppressed mode, then a real Qt dialog. Because the
 * seam is checked first, it still answers after SuppressDialogs. Boxes show their text as plain
 * text, so a '<' in a name or number is shown as typed.
 */
#include "app/windows/UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

#include "app/windows/QtText.h"

namespace ui {

namespace {

// Null means the real dialogs are used.
DialogSeam* g_seam = nullptr;
// Once set, nothing here clears it again.
bool g_suppressed = false;

// Boxes carry the program's name as their caption, as its own windows do.
QString BoxCaption() { return QStringLiteral("Brisa Ringlore"); }

// The box itself, or its line on standard error once dialogs are suppressed.
void ShowBox(QWidget* parent, const QString& text, BoxKind kind) {
    if (g_suppressed) {
        // In suppressed mode, the text is written in the locale's 8-bit encoding with the
        // program's name as its prefix.
        std::fprintf(stderr, "BrisaRinglore: %s\n", text.toLocal8Bit().constData());
        return;
    }
    // Error maps to Critical, Warning to Warning, and any other kind to Information.
    const QMessageBox::Icon icon = kind == BoxKind::Error     ? QMessageBox::Critical
                                   : kind == BoxKind::Warning ? QMessageBox::Warning
                                                              : QMessageBox::Information;
    QMessageBox box(icon, BoxCaption(), text, QMessageBox::Ok, parent);
    // Without this, Qt may guess rich text from the content and swallow markup-like parts.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void SetDialogSeam(DialogSeam* seam) { g_seam = seam; }

void SuppressDialogs() { g_suppressed = true; }

void DialogSeam::UnicodeMessage(BoxKind kind, const QString& text) { Message(kind, FromQString(text)); }

// An empty path means cancelled, so a seam that never opens files need not override this.
QString DialogSeam::OpenFileName(const QString& /*filter*/) { return {}; }

void ShowMessage(QWidget* parent, const std::string& text, BoxKind kind) {
    if (g_seam != nullptr) {
        g_seam->Message(kind, text);
        return;
    }
    // Only this path runs MessageText; a QString given to ShowUnicodeMessage reaches the box
    // unchanged.
    ShowBox(parent, MessageText(text), kind);
}

void ShowUnicodeMessage(QWidget* parent, const QString& text, BoxKind kind) {
    if (g_seam != nullptr) {
        g_seam->UnicodeMessage(kind, text);
        return;
    }
    ShowBox(parent, text, kind);
}

bool AskYesNo(QWidget* parent, const std::string& text) {
    if (g_seam != nullptr) return g_seam->AskYesNo(text);
    // Suppressed questions are answered No, so no destructive step runs while the program ends.
    if (g_suppressed) return false;
    QMessageBox box(QMessageBox::Warning, BoxCaption(), MessageText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix) {
    if (g_seam != nullptr) return g_seam->SaveFileName(filter, defaultSuffix);
    if (g_suppressed) return {};
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    // Replacing an existing file is not confirmed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An accepted dialog with no file selected is still treated as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString AskOpenFileName(QWidget* parent, const QString& filter) {
    if (g_seam != nullptr) return g_seam->OpenFileName(filter);
    if (g_suppressed) return {};
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only one file that already exists can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace ui
