#pragma once
// The plain values of the ads SDK: anchors, sizes, requests, errors, revenue and rewards, and the
// settings of the simulated network.
#include <cstdint>
#include <string>

namespace tb::ads {

// Where a banner sits on the screen. Top and bottom are centred horizontally.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// A banner size in density-independent units.
struct AdSize {
    int width = 0;
    int height = 0;
    static AdSize Banner() { return {320, 50}; }
    static AdSize MediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// An ad request. The game sends them empty: no keywords, no extras.
struct AdRequest {};

// Why a load or a show failed.
enum class AdErrorCode {
    InternalError = 0,
    InvalidRequest = 1,
    NetworkError = 2,
    NoFill = 3,
    NotReady = 4,
    AlreadyShowing = 5
};

struct AdError {
    AdErrorCode code = AdErrorCode::InternalError;
    std::string message;
    // "Code: 3, Message: No ad to show."
    std::string toString() const;
};

// A revenue report: a currency code and a value in millionths of that currency.
struct AdValue {
    std::string currencyCode = "USD";
    int64_t value = 0;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// What the initialisation callback receives.
struct InitializationStatus {
    bool ready = true;
};

// The simulated network. Defaults feel like a real network on a good phone connection.
struct NetworkSettings {
    double initDelay = 0.8;    // seconds until initialisation completes
    double latencyMin = 0.35;  // seconds a load takes, drawn uniformly between min and max
    double latencyMax = 1.2;
    double fillRate = 0.9;             // share of loads that bring an ad
    bool reachable = true;             // false: every load fails with a network error
    double interstitialCountdown = 5;  // seconds before an interstitial can be closed
    double rewardedLength = 15;        // seconds a rewarded video plays
    // Who closes full-screen ads: the player in the window; in headless runs a simulated viewer
    // that watches to the end (Watch) or closes as early as allowed (Skip).
    enum class Viewer { Player, Watch, Skip };
    Viewer viewer = Viewer::Watch;
    uint64_t seed = 20240601;
};

}  // namespace tb::ads
