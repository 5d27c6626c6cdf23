/*
 * Resets the raw records when a pass starts, and copies them into the display texts when it
 * completes. Only the four texts and the count reach the display copy.
 */
#include "discovery/DeviceTable.h"

#include "platform/net/AnsiText.h"

#include <algorithm>

void ClearDeviceRecords(DeviceTable& table) {
    table.Count = 0;
    for (auto& device : table.Devices)
        device = DeviceEntry{};
}

void PublishDeviceRecords(DeviceTable& table) {
    // The cap at kMaxDevices (20) keeps the count within the 8-bit DisplayCount and the 32 display
    // entries. Entries past the count keep older texts.
    const std::uint32_t count = std::min<std::uint32_t>(table.Count, kMaxDevices);
    table.DisplayCount = static_cast<std::uint8_t>(count);
    for (std::uint32_t j = 0; j < count; ++j) {
        const DeviceEntry& device = table.Devices[j];
        auto& texts = table.DisplayEntries[j].Texts;
        texts[kDisplayDescription] = FixedText(device.Description);
        texts[kDisplayModel] = FixedText(device.Model);
        texts[kDisplayIpText] = FixedText(device.IpText);
        texts[kDisplayMacText] = FixedText(device.MacText);
    }
}
