/*
 * Takes one image through the search in a fixed order, each stage fed by the one before: work
 * image, two-level image, label image, cleaned labels, result. A stage that fails ends the run
 * with kMcFailed, and by then the result has already been cleared.
 */
#include "framework/detection/MultiPhotoSearch.h"

#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoCleanup.h"
#include "framework/detection/MultiPhotoLabeling.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoPrepare.h"
#include "framework/detection/MultiPhotoSelection.h"

namespace caps {

int32_t MC_SearchOnImage(MC_IMAGE_INFO* info, void* data, MC_SEARCH_RESULT* result)
{
    using namespace mc;
    KeepRefusal("");
    if (!info || !data || !result) {
        KeepRefusal("no image or no result");
        return kMcFailed;
    }
    *result = MC_SEARCH_RESULT{};
    const MC_PARAM p = mcParam;

    LabelImage labels;
    {
        // The inner scopes end the work image before the labelling starts and the two-level image
        // before the label clean-up, so these image buffers are not held any longer than the next
        // stage reads them.
        Bilevel bilevel;
        {
            WorkImage work;
            if (ImagePreprocessing(*info, data, p, work) != kMcDone)
                return kMcFailed;
            if (WhiteBlack4Book(work, p, bilevel) != kMcDone)
                return kMcFailed;
        }
        labels = Labeling(bilevel.bytes.get(), bilevel.width, bilevel.height);
        if (!labels.labels) {
            KeepRefusal("no memory for the labels");
            return kMcFailed;
        }
    }
    if (AfterLabelingProcess(labels, p.NoiseS) != kMcDone) {
        KeepRefusal("no memory for the clean-up of the labels");
        return kMcFailed;
    }
    return Selection(labels, *result, p);
}

} // namespace caps
