#include "ParvexImageFilter.h"

void ParvexImageFilter::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexImageFilter>;
    factory->AddInterface(new CZtIfc_ImageFilter<ParvexImageFilter>);
    factory->AddInterface(new CZtIfc_StackFilter<ParvexImageFilter>);
    factory->AddInterface(new CZtIfc_ImageFilterMetrics<ParvexImageFilter>);
    zt::AddSpawner("vdl.ParvexImageFilter", factory);
}
