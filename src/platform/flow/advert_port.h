#pragma once
// The advert SDK port: initialise with an application key and a set of advert types, switch a
// named ad network off, ask whether an advert of a type is loaded, show one. The port records
// every call as an `advert` trace event, with the key masked. The SDK behind it is the local
// stand-in unless the program plugs in another.
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class world;
class game_object;

/// Advert types as the port's own bit values; sets are their bitwise or.
namespace advert {
inline constexpr unsigned interstitial = 1;
inline constexpr unsigned banner = 2;
inline constexpr unsigned rewarded_video = 4;
/// "interstitial+banner"; "none" for 0.
std::string type_names(unsigned types);
/// Type by name ("interstitial", "banner", "rewarded_video"), 0 when unknown.
unsigned type_from_name(std::string_view name);
}  // namespace advert

/// An advert SDK as the port drives it.
class advert_sdk {
 public:
  virtual ~advert_sdk() = default;
  virtual void initialize(const std::string& app_key, unsigned types) = 0;
  virtual void disable_network(const std::string& network) = 0;
  virtual bool is_loaded(unsigned type) = 0;
  /// True when an advert was shown.
  virtual bool show(unsigned type) = 0;
};

/// The local stand-in: nothing is loaded until a level or script says so. Before initialise
/// nothing counts as loaded, as with a real SDK.
class local_advert_sdk : public advert_sdk {
 public:
  void initialize(const std::string& app_key, unsigned types) override;
  void disable_network(const std::string& network) override { disabled_.insert(network); }
  bool is_loaded(unsigned type) override;
  bool show(unsigned type) override;

  /// Marks adverts of `types` ready (or not).
  void set_loaded(unsigned types, bool loaded);
  /// When set (the default), a shown advert is followed at once by another ready one.
  void set_reload_after_show(bool on) { reload_after_show_ = on; }

  bool initialized() const { return initialized_; }
  unsigned initialized_types() const { return types_; }
  bool key_given() const { return key_given_; }
  const std::set<std::string>& disabled_networks() const { return disabled_; }
  int shown_count() const { return shown_; }

 private:
  bool initialized_ = false;
  bool key_given_ = false;
  unsigned types_ = 0;
  unsigned loaded_ = 0;
  bool reload_after_show_ = true;
  int shown_ = 0;
  std::set<std::string> disabled_;
};

class advert_port {
 public:
  explicit advert_port(world& w);
  ~advert_port();

  void initialize(const std::string& app_key, unsigned types, const game_object* from = nullptr);
  void disable_network(const std::string& network, const game_object* from = nullptr);
  bool is_loaded(unsigned type, const game_object* from = nullptr);
  bool show(unsigned type, const game_object* from = nullptr);

  /// Replaces the SDK behind the port.
  void set_sdk(std::unique_ptr<advert_sdk> sdk) { sdk_ = std::move(sdk); }
  advert_sdk& sdk() { return *sdk_; }
  /// The local stand-in, or nullptr when another SDK is plugged in.
  local_advert_sdk* stand_in() { return dynamic_cast<local_advert_sdk*>(sdk_.get()); }

  /// A key as it may be shown: never in full ("********wxyz"; all stars for short keys).
  static std::string mask_key(std::string_view key);

 private:
  world& world_;
  std::unique_ptr<advert_sdk> sdk_;
};

}  // namespace engine
