// Tessaly tests — libFuzzer target: arbitrary bytes as a push payload, on both roads (the service's
// payload and a system notification's single-quoted body), through the payload rules.
#include "messages/PushMessage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool quoted : {false, true}) {
        const std::optional<QJsonObject> object = PushMessage::payloadObject(bytes, quoted);
        if (!object)
            continue;
        const PushMessage message(*object);
        // A routable payload is an order or a message with an id; anything else is never routed.
        if (message.dataValid && (message.type > PushMessage::kMessage || message.idStr.isEmpty()))
            std::abort();
        if (!message.isNeedHandle || !message.equalToOtherPushMessage(PushMessage(*object)))
            std::abort();
    }
    return 0;
}
