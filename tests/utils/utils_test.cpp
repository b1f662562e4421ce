#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "utils/Utils.h"

namespace {

using Duoscope::Utils;
using platform::SceneObject;

class UtilsLayers : public testing_support::TestWorld {};

TEST_F(UtilsLayers, SetLayerRecursivelyReachesEveryDescendantIncludingInactiveOnes) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.GetTransform());
  SceneObject& grandchild = SceneObject::Create("grandchild", &child.GetTransform());
  SceneObject& sibling = SceneObject::Create("sibling", &root.GetTransform());
  child.SetActive(false);
  SceneObject& outside = SceneObject::Create("outside");

  Utils::SetLayerRecursively(&root, 9);
  for (SceneObject* o : {&root, &child, &grandchild, &sibling}) EXPECT_EQ(o->Layer(), 9) << o->Name();
  EXPECT_EQ(outside.Layer(), 0);
}

TEST_F(UtilsLayers, SetLayerRecursivelyIgnoresAnAbsentOrDestroyedTarget) {
  Utils::SetLayerRecursively(nullptr, 9);
  SceneObject& gone = SceneObject::Create("gone");
  platform::Destroy(gone);
  Utils::SetLayerRecursively(&gone, 9);
  EXPECT_EQ(gone.Layer(), 0);
}

}  // namespace
