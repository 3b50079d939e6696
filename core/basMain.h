// The small procedures many windows share, by topic, and the release of the process-wide services
// at exit (the start-up is app/basMain.h). A file that needs one topic includes its header alone.
#pragma once
#include "core/FieldText.h"
#include "core/FileNames.h"
#include "core/KeyFilters.h"
#include "core/OpenLinks.h"
#include "core/Shutdown.h"
#include "core/TypeIcons.h"
#include "core/WindowHelpers.h"
