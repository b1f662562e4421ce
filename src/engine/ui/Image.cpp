/*
 * Registers the Graphic and Image components and lists, under their serialized names, the fields
 * that reflection can reach.
 */
#include "platform/render/texture.h"
#include "platform/ui.h"

namespace platform {

DUOSCOPE_DEFINE_COMPONENT(Graphic)
void Graphic::Reflect(TypeBuilder<Graphic>& type) {
  type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

DUOSCOPE_DEFINE_COMPONENT(Image)
void Image::Reflect(TypeBuilder<Image>& type) { type.Field("sprite", &Image::sprite); }

}  // namespace platform
