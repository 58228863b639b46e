#pragma once
// The program's windows in a program folder of the test's choosing (a
// temporary folder, or a small file system mounted for the test), offscreen,
// with the message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main/window/MainWindow.h"
#include "app/main/window/ProgramWindows.h"
#include "tests/widgets/RecordingDialogs.h"

struct ProgramWindowFixture : ::testing::Test {
    RecordingDialogs dialogs;
    std::unique_ptr<ProgramData> data;    // outlives the windows
    std::unique_ptr<ProgramParts> parts;  // outlives the main window
    std::unique_ptr<TForm1> form1;
    std::string folder;  // with a trailing '/'

    // Copies the control with its registration and the pictures into `path`.
    void UseFolder(const std::string& path) {
        folder = path;
        for (const char* name : {"libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
            std::filesystem::copy_file(std::string(BR_PROGRAM_DIR) + "/" + name, folder + name);
    }
    // Creates the windows as the program does at start-up; the page server
    // takes any free port.
    void Start() {
        PageServer::Options anyPort;
        anyPort.port = 0;
        data = std::make_unique<ProgramData>(folder, WorkArea{1024, 768}, anyPort);
        parts = std::make_unique<ProgramParts>(*data);
        form1 = std::make_unique<TForm1>(*data, *parts);
        CreateProgramWindows(*form1);
    }
    std::vector<std::string> Close() {
        std::vector<std::string> failures = form1->CloseForShutdown();
        form1.reset();
        parts.reset();
        return failures;
    }
    void TearDown() override {
        if (form1) (void)Close();
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.messages) texts.push_back(m.text);
        return texts;
    }
    // One incoming call from the number, answered and ended.
    void Call(const std::string& number) {
        form1->Tavi1PhoneNumberChanged(number);
        form1->Tavi1EventChanged(5);
        form1->Tavi1EventChanged(27);
    }
};
