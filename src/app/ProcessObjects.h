#pragma once

// The objects that live as long as the process: the adapter inventory, the device table with its
// display copy, the network the scans use, the single-instance channel, and the first pass when it
// starts ahead of the window. The application owns
// the one real instance of each; the windows get them by reference.

#include "app/FirstPassHeadStart.h"
#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/ScanContext.h"
#include "platform/net/SystemNetwork.h"
#include "platform/shell/SingleInstance.h"
#include "ui/main_window/InstanceMarker.h"

#include <string>
#include <vector>

struct ProcessObjects {
    explicit ProcessObjects(std::vector<std::string> interfaces);

    // A scan context over these objects; with Verbose, every probe's diagnostic line goes to the
    // standard error.
    ScanContext MakeScanContext();

    bool Verbose = false;
    AdapterTable Adapters;
    DeviceTable Devices;
    SystemAdapterSource Source;
    SystemSocketFactory Sockets;
    SingleInstance Instance{kInstanceMarker};
    // The first pass when main() started it early; declared last, so it ends before the tables.
    FirstPassHeadStart HeadStart;
};

// The process's objects, made by main() from the command line before the application starts.
ProcessObjects& TheProcessObjects();
void SetProcessObjects(ProcessObjects* objects);
