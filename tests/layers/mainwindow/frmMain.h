// A window header that nothing below the main window may reach.
#pragma once
