// The switches and requests one run of the program carries between its windows.
#pragma once

struct RunFlags {
    // Set by every OK/Cancel dialog: True on load and Cancel, False on OK.
    bool bCancelled = false;

    // Set-up switches (kalvetsetup.txt, StartInfoReq.txt).
    bool bIntroCheck = false;
    bool bUpdatesCheck = false;
    bool bStartInfo = false;

    // Compaction requested once for the next exit.
    bool bCompactAtNextExit = false;

    // A newer version was found during this run (cleared by the main window's load).
    bool bUpdateAvailable = false;
};
