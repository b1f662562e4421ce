// The game's sounds, synthesised: a find, a wrong tap, a hint, the finish and
// a quiet music loop, written as 22050 Hz mono 16-bit WAV files into the
// folder given (scripts/make-sounds.sh builds and runs this).
//
// Every note is a few sine partials under an envelope; nothing is random, so
// the files come out the same each time. The music is laid on a circle: a
// note that rings past the loop's end sounds again from its start, so the
// loop joins without a click.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Partial {
  double ratio;
  double level;
};

struct Timbre {
  std::vector<Partial> partials;
  double attack;  // seconds to full level
  double decay;   // seconds for the level to fall to 1/e; higher partials fall faster
  double release = 0.03;  // seconds of fade after the note's length
};

const Timbre kBell{{{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}, {4.2, 0.05}}, 0.003, 0.22};
const Timbre kSoftSquare{{{1.0, 1.0}, {3.0, 0.3}, {5.0, 0.12}, {7.0, 0.05}}, 0.005, 0.12};
const Timbre kBrass{{{1.0, 1.0}, {2.0, 0.5}, {3.0, 0.35}, {4.0, 0.2}, {5.0, 0.1}}, 0.015, 1.1, 0.25};
const Timbre kPluck{{{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.08}}, 0.004, 0.32};
const Timbre kPad{{{1.0, 1.0}, {1.0015, 0.6}, {0.9985, 0.6}, {2.0, 0.12}}, 0.6, 1e9, 0.8};
const Timbre kBass{{{1.0, 1.0}, {2.0, 0.2}}, 0.01, 0.6, 0.1};

class Track {
 public:
  Track(double seconds, bool circular) : _samples(static_cast<size_t>(seconds * kRate), 0.0), _circular(circular) {}

  // A note from `start` lasting `length` seconds (then its release), its
  // pitch gliding by `glide` (a ratio) over that length.
  void Note(double start, double frequency, double length, double level, const Timbre& timbre, double glide = 1.0) {
    const int64_t first = static_cast<int64_t>(std::lround(start * kRate));
    const int64_t count = static_cast<int64_t>((length + timbre.release) * kRate);
    std::vector<double> phase(timbre.partials.size(), 0.0);
    for (int64_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double f = frequency * std::pow(glide, std::min(t, length) / length);
      double attack = std::min(1.0, t / timbre.attack);
      if (t > length) attack *= 0.5 + 0.5 * std::cos(kPi * (t - length) / timbre.release);
      double sum = 0.0;
      for (size_t k = 0; k < timbre.partials.size(); ++k) {
        const Partial& p = timbre.partials[k];
        const double decay = std::exp(-t * (1.0 + 0.6 * static_cast<double>(k)) / timbre.decay);
        phase[k] += 2.0 * kPi * f * p.ratio / kRate;
        sum += p.level * decay * std::sin(phase[k]);
      }
      Add(first + i, level * attack * sum);
    }
  }

  // Scales to a peak of `peak`, then writes a 16-bit mono WAV file.
  bool Write(const std::string& path, double peak) {
    double most = 0.0;
    for (double s : _samples) most = std::max(most, std::fabs(s));
    const double gain = most > 0.0 ? peak / most : 0.0;
    std::vector<uint8_t> bytes;
    const auto put16 = [&](uint32_t v) {
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto put32 = [&](uint32_t v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(_samples.size() * 2);
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    put32(36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    put32(dataBytes);
    for (double s : _samples) {
      const long v = std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767.0);
      put16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
  }

 private:
  void Add(int64_t index, double value) {
    const int64_t size = static_cast<int64_t>(_samples.size());
    if (_circular) index %= size;
    if (index >= 0 && index < size) _samples[static_cast<size_t>(index)] += value;
  }

  std::vector<double> _samples;
  bool _circular;
};

// A difference found: two bell notes a fifth apart, rising.
Track Find() {
  Track track(0.45, false);
  track.Note(0.0, Midi(88), 0.1, 0.8, kBell);
  track.Note(0.07, Midi(95), 0.3, 1.0, kBell);
  return track;
}

// A tap on nothing: two soft low buzzes, falling.
Track Wrong() {
  Track track(0.36, false);
  track.Note(0.0, 233.1, 0.1, 1.0, kSoftSquare, 0.96);
  track.Note(0.13, 196.0, 0.16, 1.0, kSoftSquare, 0.94);
  return track;
}

// A hint: a quick sparkle up a major chord.
Track Hint() {
  Track track(0.8, false);
  const int notes[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) track.Note(0.07 * i, Midi(notes[i]), 0.35, 1.0 - 0.12 * i, kBell);
  return track;
}

// Every difference found: a rising call and a held chord with a bell on top.
Track Finish() {
  Track track(2.1, false);
  track.Note(0.0, Midi(72), 0.11, 0.8, kBrass);
  track.Note(0.12, Midi(76), 0.11, 0.8, kBrass);
  track.Note(0.24, Midi(79), 0.14, 0.8, kBrass);
  for (int note : {72, 76, 79, 84}) track.Note(0.4, Midi(note), 1.3, 0.6, kBrass);
  track.Note(0.4, Midi(96), 0.8, 0.35, kBell);
  return track;
}

// Eight seconds at 120 beats a minute: C, A minor, F and G, a bar each, as a
// soft pad, a plucked arpeggio in eighths and a root on the first and third beats.
Track Music() {
  constexpr double kBeat = 0.5;
  constexpr double kBar = 4 * kBeat;
  Track track(4 * kBar, true);
  struct Chord {
    int root;  // MIDI, the octave below middle C's
    int third;
    int fifth;
  };
  const Chord chords[] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
  // Steps through the chord's tones: root, fifth, octave, fifth, third, fifth, octave, fifth.
  const int pattern[] = {0, 2, 3, 2, 1, 2, 3, 2};
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    const double start = bar * kBar;
    for (int note : {c.root + 12, c.third + 12, c.fifth + 12}) track.Note(start, Midi(note), kBar, 0.2, kPad);
    track.Note(start, Midi(c.root), 2 * kBeat, 0.35, kBass);
    track.Note(start + 2 * kBeat, Midi(c.root), 2 * kBeat, 0.28, kBass);
    const int tones[] = {c.root + 24, c.third + 24, c.fifth + 24, c.root + 36};
    for (int step = 0; step < 8; ++step) {
      const double level = step % 2 == 0 ? 0.3 : 0.2;
      track.Note(start + step * kBeat / 2, Midi(tones[pattern[step]]), kBeat / 2, level, kPluck);
    }
  }
  return track;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sounds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct Sound {
    const char* name;
    Track track;
    double peak;
  };
  Sound sounds[] = {
      {"find.wav", Find(), 0.6},       {"wrong.wav", Wrong(), 0.45},   {"hint.wav", Hint(), 0.5},
      {"finish.wav", Finish(), 0.7},   {"music.wav", Music(), 0.3},
  };
  for (Sound& sound : sounds) {
    const std::string path = folder + "/" + sound.name;
    if (!sound.track.Write(path, sound.peak)) {
      std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
