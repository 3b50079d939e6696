/*
 * Splits seconds into clock parts: 3725 gives 1 hour, 62 - 60 = 2 minutes and 5 seconds, so
 * "01:02:05".
 */
#include "core/SecsToLngTime.h"

#include "platform/vbconv.h"

#include <cmath>

QString FormatSecondsAsTime(double &seconds)
{
    const qint64 hours = qint64(std::floor(seconds / 3600));
    const qint64 minutes = qint64(std::floor(seconds / 60)) - 60 * hours;
    const qint64 secs = qint64(RoundHalfEven(seconds)) % 60;
    return FormatZeroPadded(hours, 2) + QLatin1Char(':') + FormatZeroPadded(minutes, 2) + QLatin1Char(':')
           + FormatZeroPadded(secs, 2);
}
