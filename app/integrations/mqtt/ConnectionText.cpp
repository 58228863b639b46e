/*
 * Turns broker CONNACK codes and libmosquitto results into short phrases; each MQTT 3.1.1 code
 * shares its phrase with the matching MQTT 5 reason code.
 */
#include "app/integrations/mqtt/ConnectionText.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cstring>

namespace mqtt {

std::string RefusalText(int code) {
    switch (code) {
        case CONNACK_REFUSED_PROTOCOL_VERSION:
        case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION: return "the broker refused the protocol version";
        case CONNACK_REFUSED_IDENTIFIER_REJECTED:
        case MQTT_RC_CLIENTID_NOT_VALID: return "the broker refused the client id";
        case CONNACK_REFUSED_SERVER_UNAVAILABLE:
        case MQTT_RC_SERVER_UNAVAILABLE:
        case MQTT_RC_SERVER_BUSY: return "the broker is unavailable";
        case CONNACK_REFUSED_BAD_USERNAME_PASSWORD:
        case MQTT_RC_BAD_USERNAME_OR_PASSWORD: return "the broker refused the user name or password";
        case CONNACK_REFUSED_NOT_AUTHORIZED:
        case MQTT_RC_NOT_AUTHORIZED: return "the broker refused the log-in (not authorised)";
        // Other codes are named by libmosquitto: 0x80 and up as MQTT 5 reason strings, smaller
        // ones as 3.1.1 CONNACK strings, in parentheses after a fixed sentence.
        default:
            return std::string("the broker refused the connection (") +
                   (code >= 0x80 ? mosquitto_reason_string(code) : mosquitto_connack_string(code)) + ")";
    }
}

std::string ErrorText(int rc, int errnoValue) {
    // MOSQ_ERR_ERRNO says the cause is in errno, so the system's own message for it is given
    // instead of libmosquitto's text.
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errnoValue);
    std::string text = mosquitto_strerror(rc);
    // The trailing full stop is dropped so the phrase can sit inside a longer sentence.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace mqtt
