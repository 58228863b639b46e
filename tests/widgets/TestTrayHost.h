#pragma once
// A system tray of the test's own on the X server of the test (the XEmbed
// tray protocol): it takes the tray selection of the default screen and
// announces itself as a tray host does, docks each icon that asks into a
// window of its own at a known place, and can click an icon the way the X
// server hands a click on. Runs on its own connection; Poll takes what has
// come in.
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

class TestTrayHost {
public:
    TestTrayHost();
    ~TestTrayHost();
    TestTrayHost(const TestTrayHost&) = delete;
    TestTrayHost& operator=(const TestTrayHost&) = delete;

    bool Ok() const { return connection_ != nullptr && owner_ != 0; }

    // Handles what has come in; the icons docked now, oldest first (an icon
    // its program destroyed is gone from the list).
    std::vector<xcb_window_t> Poll();

    // A press and release of the left button in the middle of a docked icon.
    void Click(xcb_window_t icon);

private:
    struct Icon {
        xcb_window_t window;
        std::int16_t x;  // in the container
    };

    xcb_atom_t Atom(const char* name);
    void Dock(xcb_window_t icon);
    void Button(const Icon& icon, bool press);

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t owner_ = 0;      // holds the tray selection
    xcb_window_t container_ = 0;  // the icons' place on the screen
    xcb_atom_t selection_ = 0, opcode_ = 0, xembed_ = 0;
    std::vector<Icon> docked_;
    std::int16_t nextX_ = 0;
    xcb_timestamp_t time_ = 1;
};
