// Clean-up of the labels before the selection (AfterLabelingProcess): holes and gaps inside an
// area filled along rows and columns, touching areas merged, small areas dropped, and areas
// that wrap around a corner or run along two opposite edges of the image grown over the
// region they enclose.
#pragma once

#include "framework/detection/MultiPhotoLabeling.h"

namespace caps::mc {

// 0, or 224 when memory is short. The labels are normalised afterwards.
int AfterLabelingProcess(LabelImage& image, int minSize);

// The steps on their own (AfterLabelingProcess runs them in its order), each 224 when memory is
// short. The fills give the pixels from each labelled pixel of a row (column) to the last pixel
// of its label in that row (column) that label.
int RowFill(LabelImage& image);
int ColumnFill(LabelImage& image);
// A merge of each area with those below it (vertical) or right of it, then the labels
// resolved and normalised. 224 when memory is short.
int MergeTouching(LabelImage& image, bool vertical);
int DropSmallAreas(LabelImage& image, int minSize);
int AbsorbCornerAreas(LabelImage& image);

} // namespace caps::mc
