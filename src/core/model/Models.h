// Tessaly worker client — every record of the data model, for files that use several of them.
#pragma once

#include "core/model/OrderImage.h"
#include "core/model/OrderRecords.h"
#include "core/model/PlaceData.h"
#include "core/model/QXUser.h"
#include "core/model/RecordMapper.h"
#include "core/model/ServiceRecords.h"
#include "core/model/UserImage.h"
