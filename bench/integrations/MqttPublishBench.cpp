// The time PublishCall spends on the calling thread: connected, the message
// is handed to libmosquitto; without a broker, it is kept for later.

#include <benchmark/benchmark.h>

#include "app/integrations/mqtt/MqttPublisher.h"
#include "tests/integrations/MqttTestBroker.h"
#include "tests/support/Files.h"

namespace {

mqtt::MqttSettings Settings(int port) {
    mqtt::MqttSettings settings;
    settings.enabled = true;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.topicPrefix = "bench/line";
    return settings;
}

const mqtt::CallEvent kCall{"ring", "IN", "01632960333", "Tobias Fenwick", "Fenwick Joinery",
                            "03/02/2024", "14:05:09", "00:00:00"};

void PublishCallConnected(benchmark::State& state) {
    mqtttest::TestBroker broker;
    broker.Start();
    const testsupport::TempFolder folder;
    mqtt::MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    if (!mqtttest::WaitUntil([&] { return publisher.Connected(); })) {
        state.SkipWithError("not connected");
        return;
    }
    for (auto _ : state) publisher.PublishCall(kCall);
}
BENCHMARK(PublishCallConnected)->Iterations(20000);

void PublishCallNoBroker(benchmark::State& state) {
    mqtttest::TestBroker broker;  // picks a port with nothing listening
    const testsupport::TempFolder folder;
    mqtt::MqttPublisher publisher(Settings(broker.Port()), folder.Path());
    for (auto _ : state) publisher.PublishCall(kCall);
}
BENCHMARK(PublishCallNoBroker);

}  // namespace

BENCHMARK_MAIN();
