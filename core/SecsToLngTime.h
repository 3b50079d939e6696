// Elapsed seconds as clock text.
#pragma once
#include <QString>

// "hh:mm:ss", hours with more digits when needed ("100:00:00").
QString FormatSecondsAsTime(double &seconds);
