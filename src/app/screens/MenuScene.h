#pragma once
// The menu scene's pages: the title (the first level's two views as its
// emblem, the name, Play and Settings) and the level select (a card for each
// level of the build, in build order, with its picture, its name, and its
// best result or that it is new).

#include "platform/scene.h"

namespace app::screens {

class Flow;

struct MenuScene {
  /// The backdrop every menu page shares.
  static void Backdrop(platform::SceneObject& canvas);
  static platform::SceneObject& TitlePage(Flow& flow, platform::SceneObject& canvas);
  static platform::SceneObject& LevelsPage(Flow& flow, platform::SceneObject& canvas);
};

}  // namespace app::screens
