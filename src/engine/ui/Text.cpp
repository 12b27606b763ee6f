/*
 * Registers the text component as UI.Text with its string as the one field.
 */
#include "engine/ui/Text.h"

#include "engine/scene/ComponentRegistry.h"

namespace tilehost::engine {

void RegisterUiComponents(ComponentRegistry& registry)
{
    registry.Register<Text>("UI.Text").Field("text", &Text::text);
}

} // namespace tilehost::engine
