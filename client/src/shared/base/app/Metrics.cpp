#include "app/Metrics.h"

#include "platform/platform.h"

namespace {
int32_t g_timeZoneHours = 0;
}  // namespace

void StoreTimeZoneOffset() { g_timeZoneHours = plat::TimeZoneBiasMinutes() / 60; }

int32_t GetLocalTimeZoneHours() { return g_timeZoneHours; }
