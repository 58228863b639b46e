/*
 * Publishes one QoS 1 message with a short-lived client driven by mosquitto_loop on the calling
 * thread, and reports whether the broker's PUBACK for that message id arrived in time.
 */
#include "tests/integrations/MqttTestPublish.h"

#include <mosquitto.h>

#include <chrono>

namespace mqtttest {

bool PublishOnce(int port, const std::string& topic, const std::string& payload, bool retain) {
    static const int library = mosquitto_lib_init();
    (void)library;
    mosquitto* client = mosquitto_new(nullptr, true, nullptr);
    if (client == nullptr) return false;
    struct State {
        int mid = -1;
        bool confirmed = false;
    } state;
    // State lives on the stack and the callback reaches it through the user data; the client is
    // destroyed before State goes out of scope.
    mosquitto_user_data_set(client, &state);
    mosquitto_publish_callback_set(client, [](mosquitto*, void* data, int mid) {
        auto* s = static_cast<State*>(data);
        if (mid == s->mid) s->confirmed = true;
    });
    bool ok = mosquitto_connect(client, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS &&
              mosquitto_publish(client, &state.mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                                retain) == MOSQ_ERR_SUCCESS;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each loop call waits up to 100 ms for traffic. A loop error or the deadline ends the wait,
    // and a missing confirmation then makes the result false.
    while (ok && !state.confirmed && std::chrono::steady_clock::now() < deadline) {
        ok = mosquitto_loop(client, 100, 1) == MOSQ_ERR_SUCCESS;
    }
    ok = ok && state.confirmed;
    mosquitto_disconnect(client);
    mosquitto_destroy(client);
    return ok;
}

}  // namespace mqtttest
