// Tessaly tests — libFuzzer target: arbitrary bytes as the text of a scanned pick-up code, through the
// code's rules (and the pick-up confirmation's reading of "flag").
#include "orders/SureGetGoodsViewController.h"
#include "orders/zpScanQCodeViewController.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    using Kind = zpScanQCodeViewController::Payload::Kind;
    const zpScanQCodeViewController::Payload payload = zpScanQCodeViewController::payloadOf(text);
    // Only a code that names an order opens its confirmation.
    if (payload.kind == Kind::Order && payload.orderId <= 0)
        std::abort();
    if (payload.kind != Kind::Order && payload.orderId != 0)
        std::abort();
    if (const auto object = zpScanQCodeViewController::dictionaryWithJsonString(text))
        (void)SureGetGoodsViewController::flagOf(*object);
    return 0;
}
