// What each listener of the call events costs per call: the publisher with
// one listener alone, handed the events of one answered incoming call (ring,
// off hook, answered, on hook, ended). "none" is the publisher without a
// listener. The windows run on Qt's offscreen platform; notifications go to a
// session bus that is not there (the request is made, nobody answers), MQTT
// to a broker that is not there (the calls are queued for it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/calllog/CallLogStore.h"
#include "app/calllog/CallLogWindow.h"
#include "app/main/startup/CallIntegrations.h"
#include "app/main/calls/CallEventPublisher.h"
#include "app/main/calls/CallerPopupOnRing.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/TrayIcon.h"

namespace {

// Builds the five events of one answered incoming call, all at the same date and time. Only the
// ring, answered and ended events carry the call's cells, number and name. The off-hook and
// on-hook events carry just their kind and time.
std::vector<CallEvent> OneAnsweredCall() {
    using Kind = CallEvent::Kind;
    std::vector<CallEvent> events;
    for (const Kind kind : {Kind::Ring, Kind::OffHook, Kind::Answered, Kind::OnHook, Kind::Ended}) {
        CallEvent event;
        event.kind = kind;
        event.when.date = "18/12/2026";
        event.when.time = "01:50:00";
        if (kind != Kind::OffHook && kind != Kind::OnHook) {
            event.cells = {"18/12/2026", "01:50:00", "IN", "01632960333", "Tobias Fenwick", "Fenwick Joinery",
                           kind == Kind::Ended ? "00:01:05" : ""};
            // The number and name are read back from the cells by the same indexes that the tray
            // listener uses, so the fields and the cells always agree.
            event.number = event.cells[LIVE_NUMBER];
            event.name = event.cells[LIVE_NAME];
            event.nameSource = CallEvent::NameSource::PhoneBook;
            // Only the ended event counts as answered, and only it carries a duration in its last
            // cell.
            event.answered = kind == Kind::Ended;
        }
        events.push_back(std::move(event));
    }
    return events;
}

// Each iteration publishes the whole call, one event after another, then drains Qt's event queue.
// That way work a listener posts for later is counted in the same iteration.
void PublishCalls(benchmark::State& state, CallEventPublisher& publisher) {
    const std::vector<CallEvent> call = OneAnsweredCall();
    for (auto _ : state) {
        for (const CallEvent& event : call) benchmark::DoNotOptimize(publisher.Publish(event));
        // Without this, queued repaints or timer work would pile up across iterations and be timed
        // only when something else happened to run the loop.
        QCoreApplication::processEvents();
    }
    // One item is one whole call of five events, so the items-per-second rate reads as calls per
    // second.
    state.SetItemsProcessed(state.iterations());
}

// mkdtemp replaces the trailing XXXXXX in the string in place, so the returned path is the folder
// it actually made. The process aborts if no folder could be made.
std::filesystem::path BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "br-listeners-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void BM_None(benchmark::State& state) {
    CallEventPublisher publisher;
    PublishCalls(state, publisher);
}
// The baseline: the publisher's own cost with nothing listening, to subtract from the other
// results.
BENCHMARK(BM_None)->Name("listener/none");

void BM_Popup(benchmark::State& state) {
    TSettings settings;
    settings.Popup = true;
    TForm11 popup;
    CallEventPublisher publisher;
    publisher.Add("pop-up", CallerPopupOnRing(settings, [&](const std::string& caption, const std::string& name,
                                                            const std::string& number, const std::string& company) {
                      popup.ShowCaller(caption, name, number, company);
                  }));
    // The second and later calls find it showing: the texts change only.
    PublishCalls(state, publisher);
    popup.hide();
}
BENCHMARK(BM_Popup)->Name("listener/pop-up");

void BM_Tray(benchmark::State& state) {
    QWidget window;
    TrayIcon tray(window, {});
    CallEventPublisher publisher;
    // Only the ring event changes the tray; the other four events reach the listener and return at
    // once.
    publisher.Add("tray", [&](const CallEvent& event) {
        if (event.kind == CallEvent::Kind::Ring) tray.SetLastCaller(QString::fromLatin1(event.cells[LIVE_NAME]));
    });
    PublishCalls(state, publisher);
}
BENCHMARK(BM_Tray)->Name("listener/tray");

void BM_CallLogWindow(benchmark::State& state) {
    const std::filesystem::path folder = BenchFolder();
    {
        CallLogStore store(folder.string() + "/");
        TForm4 window(store);
        window.show();
        CallEventPublisher publisher;
        publisher.Add("call-log window", [&](const CallEvent& event) {
            // The window is told the log changed on the ring and on the on-hook event only, two
            // refreshes per call.
            if (event.kind == CallEvent::Kind::Ring || event.kind == CallEvent::Kind::OnHook) window.CallLogChanged();
        });
        PublishCalls(state, publisher);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CallLogWindow)->Name("listener/call-log window");

void BM_Notifications(benchmark::State& state) {
    CallIntegrations integrations("");
    IntegrationSettings settings;
    settings.NotifyEnabled = true;
    integrations.Apply(settings);
    CallEventPublisher publisher;
    publisher.Add("notifications", [&](const CallEvent& event) { integrations.Notify(event); });
    PublishCalls(state, publisher);
}
BENCHMARK(BM_Notifications)->Name("listener/notifications");

void BM_Mqtt(benchmark::State& state) {
    CallIntegrations integrations("");
    IntegrationSettings settings;
    settings.MqttEnabled = true;
    settings.MqttHost = "127.0.0.1";
    settings.MqttPort = 9;  // discard: nobody listens
    integrations.Apply(settings);
    CallEventPublisher publisher;
    publisher.Add("MQTT", [&](const CallEvent& event) { integrations.PassToMqtt(event); });
    PublishCalls(state, publisher);
}
BENCHMARK(BM_Mqtt)->Name("listener/MQTT");

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The application must exist before any benchmark builds a widget, so it is made ahead of the
    // benchmark library's setup.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
