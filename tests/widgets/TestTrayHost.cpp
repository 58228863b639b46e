/*
 * Acts as an XEmbed system tray host on its own X connection. The constructor creates a hidden
 * owner window that takes the tray selection for the default screen, maps a container strip at a
 * fixed place, and broadcasts MANAGER so running programs ask to dock. Poll drains pending events:
 * dock requests go to Dock, which reparents the icon into the next 22-pixel slot and tells it it
 * is embedded, and destroy or reparent events drop icons from docked_. Click sends a synthetic
 * left-button press and release to a docked icon. If the connection fails, every later call does
 * nothing.
 */
#include "tests/widgets/TestTrayHost.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace {

// Where the icons go, in the screen's pixels, and the icon's size there.
constexpr std::int16_t kLeft = 300;
constexpr std::int16_t kTop = 0;
constexpr std::uint16_t kIconSize = 22;

constexpr std::uint32_t kRequestDock = 0;     // SYSTEM_TRAY_REQUEST_DOCK
constexpr std::uint32_t kEmbeddedNotify = 0;  // XEMBED_EMBEDDED_NOTIFY

}  // namespace

TestTrayHost::TestTrayHost() {
    // xcb_connect fills this with the screen number named by the display string.
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, so it must still be freed;
    // connection_ set to null then makes Ok() false and Poll return nothing.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The roots iterator starts at screen 0 and is stepped forward to the connection's own screen.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    // The tray selection is named per screen, e.g. "_NET_SYSTEM_TRAY_S0" for screen 0.
    selection_ = Atom(("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)).c_str());
    opcode_ = Atom("_NET_SYSTEM_TRAY_OPCODE");
    xembed_ = Atom("_XEMBED");

    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // A 1×1 window at -1,-1, never mapped, used only to own the selection and receive dock
    // requests.
    owner_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, owner_, screen_->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &structure);
    // Told when a docked icon is destroyed or taken away.
    const std::uint32_t substructure = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    container_ = xcb_generate_id(connection_);
    // The strip holds eight icon slots, 8 × 22 = 176 pixels wide and 22 high.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, container_, screen_->root, kLeft, kTop, 8 * kIconSize,
                      kIconSize, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK,
                      &substructure);
    xcb_map_window(connection_, container_);
    xcb_set_selection_owner(connection_, owner_, selection_, XCB_CURRENT_TIME);

    // The MANAGER message on the root window tells running clients that a
    // tray is there now.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen_->root;
    manager.type = Atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection_;
    manager.data.data32[2] = owner_;
    // Sent to the root with the structure-notify mask, which is where tray clients listen for a
    // new manager.
    xcb_send_event(connection_, 0, screen_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(connection_);
}

TestTrayHost::~TestTrayHost() {
    // Closing the connection destroys its windows and gives up the selection.
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_atom_t TestTrayHost::Atom(const char* name) {
    // Blocks for the server's reply; a failed request yields XCB_ATOM_NONE instead of an atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::vector<xcb_window_t> TestTrayHost::Poll() {
    std::vector<xcb_window_t> icons;
    if (connection_ == nullptr) return icons;
    // Removes every docked entry for the window; unknown windows change nothing.
    const auto gone = [this](xcb_window_t window) {
        std::erase_if(docked_, [window](const Icon& icon) { return icon.window == window; });
    };
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Masking 0x7F clears the bit that marks events sent with SendEvent, so sent and real
        // events are treated alike.
        switch (event->response_type & 0x7F) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            // In a tray opcode message, data32[1] is the opcode and data32[2] the window asking to
            // dock.
            if (message->type == opcode_ && message->data.data32[1] == kRequestDock) Dock(message->data.data32[2]);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            gone(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            // An icon moved to any parent but the container has left the tray, e.g. back to the
            // root.
            if (reparent->parent != container_) gone(reparent->window);
            break;
        }
        default:
            break;
        }
        // Each event from xcb_poll_for_event is malloc'd and must be freed here.
        std::free(event);
    }
    for (const Icon& icon : docked_) icons.push_back(icon.window);
    return icons;
}

void TestTrayHost::Dock(xcb_window_t icon) {
    // Slots are handed out left to right: the first icon at 0, the next at 22, then 44.
    const std::int16_t x = nextX_;
    const std::uint32_t size[] = {kIconSize, kIconSize};
    // In the save-set, the icon goes back to the root window when this host
    // ends instead of being destroyed with its container.
    xcb_change_save_set(connection_, XCB_SET_MODE_INSERT, icon);
    // A request read late may name an icon its program has destroyed since.
    if (xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_reparent_window_checked(connection_, icon, container_, x, 0))) {
        std::free(error);
        return;
    }
    xcb_configure_window(connection_, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_client_message_event_t embedded{};
    embedded.response_type = XCB_CLIENT_MESSAGE;
    embedded.format = 32;
    embedded.window = icon;
    embedded.type = xembed_;
    embedded.data.data32[0] = XCB_CURRENT_TIME;
    embedded.data.data32[1] = kEmbeddedNotify;
    // data32[3] carries the embedder's window, as the XEmbed notify message places it.
    embedded.data.data32[3] = container_;
    // With an empty event mask the event goes to the client that created the icon window.
    xcb_send_event(connection_, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&embedded));
    xcb_map_window(connection_, icon);
    xcb_flush(connection_);
    docked_.push_back({icon, x});
    // Slots keep advancing past the container's eight; nothing wraps or reuses freed slots.
    nextX_ = static_cast<std::int16_t>(nextX_ + kIconSize);
}

void TestTrayHost::Button(const Icon& icon, bool press) {
    xcb_button_press_event_t event{};
    event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    event.detail = XCB_BUTTON_INDEX_1;
    // A second apart, so that two clicks are never a double click.
    time_ += press ? 1000 : 50;
    event.time = time_;
    event.root = screen_->root;
    event.event = icon.window;
    // Root coordinates are the icon's centre on screen: for an icon at x 22 that is 300 + 22 + 11
    // = 333, and 11 down.
    event.root_x = static_cast<std::int16_t>(kLeft + icon.x + kIconSize / 2);
    event.root_y = static_cast<std::int16_t>(kTop + kIconSize / 2);
    event.event_x = kIconSize / 2;
    event.event_y = kIconSize / 2;
    // A release reports button 1 as still held, as the server reports it in the state just before
    // release.
    event.state = press ? 0 : XCB_BUTTON_MASK_1;
    event.same_screen = 1;
    xcb_send_event(connection_, 0, icon.window, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void TestTrayHost::Click(xcb_window_t window) {
    // A window that is not docked gets no click.
    for (const Icon& icon : docked_) {
        if (icon.window != window) continue;
        Button(icon, true);
        Button(icon, false);
    }
}
