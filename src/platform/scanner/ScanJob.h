#pragma once

#include "imaging/core/Bitmap32.h"

#include <atomic>
#include <functional>

namespace vz {

class TSaneDevice;

// Called after each piece of a frame with the whole lines received in that frame.
using TScanLines = std::function<void(int lines)>;

// Scans one picture with all its frames into `picture`. False when the document
// feeder has no document. `cancel` is looked at before every read: once it is set the
// scan is cancelled at the scanner and EScanCancelledError raised. The batch is not ended
// at the scanner (TSaneDevice::Cancel), so a feeder can go on with the next page.
bool ScanPicture(TSaneDevice& device, const std::atomic<bool>& cancel, TBitmap32& picture,
                 const TScanLines& progress = {});

// The scanner's "source" option names a document feeder: a scan goes on page after
// page until the feeder is empty.
bool UsesFeeder(const TSaneDevice& device);

// Scans one picture, or every page of the feeder when the scanner uses one, hands
// each to `deliver` as soon as it is complete and ends the batch at the scanner.
// Returns the number of pictures delivered; raises like ScanPicture.
int ScanPictures(TSaneDevice& device, const std::atomic<bool>& cancel,
                 const std::function<void(const TBitmap32&)>& deliver,
                 const TScanLines& progress = {});

} // namespace vz
