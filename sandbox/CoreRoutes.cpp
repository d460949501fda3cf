// tessaly-sandbox — the routes of the service core: the client version check.
#include "Server.h"

namespace {

const sandbox::Registration coreRoutes([] {
    // The installed client is always current: "FLAG" other than 0 means no upgrade is offered.
    sandbox::Server::json("common/clientVersion", [](const sandbox::Request&) {
        return QJsonObject{{"code", 0},    {"FLAG", 1}, {"VERSION_CODE", "4"}, {"NAME", "1.0.0"},
                           {"UPGRADE", 0}, {"URL", ""}, {"DESCRIPTION", ""}};
    });
});

} // namespace
