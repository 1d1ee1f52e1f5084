/*
 * Forwards advert calls to whichever SDK is plugged in and emits a trace event for each one, after
 * the SDK has answered. Advert types travel as bit masks and become names just for the trace,
 * where the application key appears masked. The local SDK keeps readiness as another mask, which
 * decides whether show succeeds.
 */
#include "platform/flow/advert_port.h"

#include "platform/runtime/world.h"

namespace engine {

namespace advert {

std::string type_names(unsigned types) {
  std::string out;
  auto add = [&](unsigned bit, const char* name) {
    if (types & bit) out += (out.empty() ? "" : "+") + std::string(name);
  };
  add(interstitial, "interstitial");
  add(banner, "banner");
  add(rewarded_video, "rewarded_video");
  // Bits without a name are kept as one number, so 9 reads "interstitial+unknown(8)".
  if (unsigned other = types & ~(interstitial | banner | rewarded_video))
    out += (out.empty() ? "" : "+") + std::string("unknown(") + std::to_string(other) + ")";
  return out.empty() ? "none" : out;
}

unsigned type_from_name(std::string_view name) {
  if (name == "interstitial") return interstitial;
  if (name == "banner") return banner;
  if (name == "rewarded_video") return rewarded_video;
  return 0;
}

}  // namespace advert

void local_advert_sdk::initialize(const std::string& app_key, unsigned types) {
  initialized_ = true;
  key_given_ = !app_key.empty();
  // Types add up over repeated calls, while key_given_ reflects the latest call alone.
  types_ |= types;
}

bool local_advert_sdk::is_loaded(unsigned type) {
  // Each requested bit must be both initialised and loaded: with types_ 1 and loaded_ 3, asking
  // for 3 fails but asking for 1 succeeds. Zero is refused explicitly because an empty mask would
  // pass both comparisons.
  return initialized_ && (types_ & type) == type && (loaded_ & type) == type && type != 0;
}

bool local_advert_sdk::show(unsigned type) {
  if (!is_loaded(type)) return false;
  ++shown_;
  if (!reload_after_show_) loaded_ &= ~type;
  return true;
}

void local_advert_sdk::set_loaded(unsigned types, bool loaded) {
  if (loaded) loaded_ |= types;
  else loaded_ &= ~types;
}

advert_port::advert_port(world& w) : world_(w), sdk_(std::make_unique<local_advert_sdk>()) {}
advert_port::~advert_port() = default;

std::string advert_port::mask_key(std::string_view key) {
  if (key.empty()) return "";
  // Four visible characters would be a third or more of such a key, so it is hidden whole. The
  // star count is fixed and doesn't give away the length.
  if (key.size() <= 12) return "********";
  return "********" + std::string(key.substr(key.size() - 4));
}

namespace {
std::string path_of(const game_object* o) { return o ? o->path() : std::string(); }
}  // namespace

void advert_port::initialize(const std::string& app_key, unsigned types, const game_object* from) {
  if (app_key.empty()) world_.log(log_level::warning, "advert SDK initialised with an empty application key", from);
  sdk_->initialize(app_key, types);
  world_.trace().emit("advert", path_of(from),
                      {{"call", "initialize"}, {"key", mask_key(app_key)}, {"types", advert::type_names(types)}});
}

void advert_port::disable_network(const std::string& network, const game_object* from) {
  sdk_->disable_network(network);
  world_.trace().emit("advert", path_of(from), {{"call", "disable_network"}, {"network", network}});
}

bool advert_port::is_loaded(unsigned type, const game_object* from) {
  bool r = sdk_->is_loaded(type);
  world_.trace().emit("advert", path_of(from),
                      {{"call", "is_loaded"}, {"type", advert::type_names(type)}, {"loaded", r}});
  return r;
}

bool advert_port::show(unsigned type, const game_object* from) {
  bool r = sdk_->show(type);
  world_.trace().emit("advert", path_of(from), {{"call", "show"}, {"type", advert::type_names(type)}, {"shown", r}});
  return r;
}

}  // namespace engine
