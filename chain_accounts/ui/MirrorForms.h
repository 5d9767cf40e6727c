#pragma once

namespace quellix {

class FunctionRegistry;
class Tdm_SvrReduData;

// Declares the full synchronisation of the card data mirror (718) with its
// opener; called by start-up once the mirror exists.
class MirrorForms
{
public:
    MirrorForms() = delete;
    static void Register(FunctionRegistry &registry, Tdm_SvrReduData &mirror);
};

} // namespace quellix
