// Tessaly worker client — logging category of the list and media widgets.
#pragma once

#include <QLoggingCategory>

namespace plat {
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
}
