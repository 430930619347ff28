// The indent unit of an entry nested under a bullet that has no children yet;
// shared by the settings record and the append edit.
#pragma once

namespace plonte {

enum class BulletIndent { Tab, Spaces };

}  // namespace plonte
