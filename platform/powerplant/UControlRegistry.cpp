/*
 * Enters the Appearance controls and the classes that implement them in the class table. Controls
 * and implementations are separate entries: the implementation ids in the loop all lead to the one
 * class LAMControlImp, while the control classes are registered one by one. It has to run before a
 * stream that names these ids is read.
 */
#include "platform/powerplant/UControlRegistry.h"

#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LEditText.h"
#include "platform/powerplant/LGABevelButtonImp.h"
#include "platform/powerplant/LIconControl.h"
#include "platform/powerplant/LLittleArrows.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LProgressBar.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LRadioButton.h"
#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/LSeparatorLine.h"
#include "platform/powerplant/LSlider.h"
#include "platform/powerplant/LStaticText.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/URegistrar.h"

void UControlRegistry::RegisterAMClasses()
{
    // The Control Manager does the work for every Appearance control.
    for (ClassIDT impID : {LPushButton::imp_class_ID, LCheckBox::imp_class_ID, LRadioButton::imp_class_ID,
                           LBevelButton::imp_class_ID, LIconControl::imp_class_ID, LStaticText::imp_class_ID,
                           LEditText::imp_class_ID, LPopupButton::imp_class_ID, LSlider::imp_class_ID,
                           LLittleArrows::imp_class_ID, LProgressBar::imp_class_ID, LSeparatorLine::imp_class_ID,
                           LTabsControl::imp_class_ID, LScrollBar::imp_class_ID})
        RegisterClassID_(LAMControlImp, impID);
    // A second implementation for bevel buttons with an id of its own, so it stands beside the
    // LAMControlImp entry made for LBevelButton::imp_class_ID and a stream can name either.
    RegisterClass_(LGABevelButtonImp);

    // A control added here also needs its imp_class_ID in the loop above, or the implementation it
    // names has no entry.
    RegisterClass_(LPushButton);
    RegisterClass_(LCheckBox);
    RegisterClass_(LRadioButton);
    RegisterClass_(LBevelButton);
    RegisterClass_(LIconControl);
    RegisterClass_(LStaticText);
    RegisterClass_(LEditText);
    RegisterClass_(LPopupButton);
    RegisterClass_(LSlider);
    RegisterClass_(LLittleArrows);
    RegisterClass_(LProgressBar);
    RegisterClass_(LSeparatorLine);
    RegisterClass_(LTabsControl);
    RegisterClass_(LScrollBar);
}
