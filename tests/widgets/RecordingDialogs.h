#pragma once
// Stands in for the program's message boxes and save-file dialog in widget
// tests: records what was shown or asked and gives the answers queued by the
// test. Installed for the lifetime of the object.
#include <QString>
#include <deque>
#include <string>
#include <vector>

#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"

class RecordingDialogs : public ui::DialogSeam {
public:
    struct Shown {
        ui::BoxKind kind;
        std::string text;   // Windows-1252, a character it lacks as '?'
        QString shownText;  // every character as the box shows it
    };

    RecordingDialogs() { ui::SetDialogSeam(this); }
    ~RecordingDialogs() override { ui::SetDialogSeam(nullptr); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    // Answers for the next questions and save-file and open-file dialogs,
    // in order. An unexpected question is answered No, an unexpected dialog
    // cancelled.
    std::deque<bool> yesNoAnswers;
    std::deque<QString> fileNames;
    std::deque<QString> openFileNames;

    std::vector<Shown> messages;
    std::vector<std::string> questions;
    struct FileDialog {
        QString filter;
        QString defaultSuffix;
    };
    std::vector<FileDialog> fileDialogs;
    std::vector<QString> openFileFilters;

    void Message(ui::BoxKind kind, const std::string& text) override {
        messages.push_back({kind, text, ToQString(text)});
    }
    void UnicodeMessage(ui::BoxKind kind, const QString& text) override {
        messages.push_back({kind, FromQString(text), text});
    }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        if (yesNoAnswers.empty()) return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    QString SaveFileName(const QString& filter, const QString& defaultSuffix) override {
        fileDialogs.push_back({filter, defaultSuffix});
        if (fileNames.empty()) return {};
        QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
    QString OpenFileName(const QString& filter) override {
        openFileFilters.push_back(filter);
        if (openFileNames.empty()) return {};
        QString name = openFileNames.front();
        openFileNames.pop_front();
        return name;
    }
};
