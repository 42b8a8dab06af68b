// The panes that look different when inactive or disabled are drawn again when that look
// changes: activating or deactivating while enabled, enabling or disabling while active.
#pragma once

template <class TPane> class TRefreshOnLook : public TPane {
public:
    using TPane::TPane;

protected:
    void ActivateSelf() override
    {
        TPane::ActivateSelf();
        if (this->IsEnabled())
            this->Refresh();
    }
    void DeactivateSelf() override
    {
        TPane::DeactivateSelf();
        if (this->IsEnabled())
            this->Refresh();
    }
    void EnableSelf() override
    {
        TPane::EnableSelf();
        if (this->IsActive())
            this->Refresh();
    }
    void DisableSelf() override
    {
        TPane::DisableSelf();
        if (this->IsActive())
            this->Refresh();
    }
};
