#pragma once
// The list popup of "test.echo"'s Count: "One", "Two", "Three", with internal names for
// the first two and a tool tip for the first only; counts how often it was rebuilt.

#include "zolt/sdk.h"

namespace testmodule {

class CountPopup : public CZtUIListPopup {
public:
    void UpdateLists() override;
};

} // namespace testmodule
