// A module whose `initialize` fails after one registration: the host must get no
// module, and the registration must not be found.

#include "zolt/sdk.h"

namespace {

class Nothing : public CZtImpl_Package {
};

} // namespace

void initialize()
{
    auto* srv = new CZtPolymorph<Nothing>;
    srv->AddInterface(new CZtIfc_Package<Nothing>);
    zt::AddServer("fail.thing", srv);
    throw ZTRC_OUTOFMEMORY;
}
