// gxtkAudio and gxtkSample: the 33 channels over OpenAL sources, sample loading into OpenAL
// buffers, the queue of buffers given up by discarded samples that are deleted once free, and
// the music channel's stream.
#include "host/audio.h"

#include "host/data_file.h"
#include "host/load_failure.h"
#include "host/ogg_decoder.h"
#include "host/wav_loader.h"
#include "runtime/runtime_error.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

std::vector<uint32_t> discardedBuffers;

namespace {

// OpenAL takes the rate as an int; a larger one would reach it as a negative number. A rate of 0
// frames per second plays nothing, and alBufferData refuses it.
constexpr uint32_t kSmallestSampleRate = 1;
constexpr uint32_t kLargestSampleRate = INT_MAX;

// Room for the reason a rate is refused, with the rate's ten digits at most.
constexpr int kRateReasonSize = 48;

ALint sourceState(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

bool sourceStopped(ALuint source) { return sourceState(source) == AL_STOPPED; }

ALenum alFormatOf(WavFormat format) {
  switch (format) {
    case WavFormat::Mono8: return AL_FORMAT_MONO8;
    case WavFormat::Stereo8: return AL_FORMAT_STEREO8;
    case WavFormat::Mono16: return AL_FORMAT_MONO16;
    case WavFormat::Stereo16: return AL_FORMAT_STEREO16;
  }
  return AL_FORMAT_MONO8;
}

enum class SoundFormat { Wav, Ogg };

bool nameEndsInOgg(String path) {
  std::string name = path.ToUtf8();
  static const char kOgg[] = ".ogg";
  constexpr size_t kLength = sizeof kOgg - 1;
  if (name.size() < kLength) return false;
  for (size_t i = 0; i < kLength; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[name.size() - kLength + i])) != kOgg[i])
      return false;
  }
  return true;
}

// A file's first bytes say what it is; a file that is neither Ogg nor RIFF is judged by its name,
// so that its failure line speaks of the format that was meant. The file is left at its start.
SoundFormat soundFormatOf(std::FILE* file, String path) {
  unsigned char head[4];
  size_t got = std::fread(head, 1, sizeof head, file);
  std::rewind(file);
  if (StartsLikeOgg(head, got)) return SoundFormat::Ogg;
  if (got == sizeof head && std::memcmp(head, "RIFF", sizeof head) == 0) return SoundFormat::Wav;
  return nameEndsInOgg(path) ? SoundFormat::Ogg : SoundFormat::Wav;
}

bool rateFits(uint32_t rate) { return rate >= kSmallestSampleRate && rate <= kLargestSampleRate; }

void reportRate(String path, uint32_t rate) {
  char reason[kRateReasonSize];
  std::snprintf(reason, sizeof reason, "an invalid sample rate of %lu",
                static_cast<unsigned long>(rate));
  ReportLoadFailure("sound", path, reason);
}

// OpenAL could not make a buffer: without a sound device the program runs silently, and the line
// says so instead of blaming the file.
const char* noBufferReason() {
  return alcGetCurrentContext() == nullptr ? "no sound device" : "OpenAL could not make a buffer";
}

// Channel numbers come from the application; one outside the array is a runtime error, never a
// write beside it.
void checkChannel(int channel) {
  if (channel >= 0 && channel < kAudioChannelCount) return;
  char message[80];
  std::snprintf(message, sizeof message, "Audio channel %d is outside 0 to %d", channel,
                kAudioChannelCount - 1);
  RaiseError(String::FromChars(message));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// gxtkSample

gxtkSample::gxtkSample(uint32_t buffer) : buffer(buffer) {}

gxtkSample::~gxtkSample() { Discard(); }

// The buffer is only queued: a source may still be playing it.
int gxtkSample::Discard() {
  if (buffer != 0) {
    discardedBuffers.push_back(buffer);
    buffer = 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// gxtkAudio

gxtkAudio::gxtkAudio() : channels{} {
  // Positions only pan; nothing fades with distance.
  alDistanceModel(AL_NONE);
}

// A sample is kept alive only by a channel that is playing or paused; a channel whose sound has
// ended lets its sample go even while its state still reads 1.
void gxtkAudio::mark_children() {
  for (Channel& channel : channels) {
    if (channel.state != 0 && !sourceStopped(channel.source) && channel.sample != nullptr) {
      gc_mark_now(channel.sample);
    } else {
      channel.sample = nullptr;  // let go: no reference to a collected sample stays behind
    }
  }
}

// Every failure gives null and one line on standard error; OpenAL's answer to the samples is
// checked, so a buffer it refused is never handed out as a sample that plays silence.
gxtkSample* gxtkAudio::LoadSample(String path) {
  FlushDiscarded();
  OpenFailure why;
  std::FILE* file = OpenDataFile(path, FileKind::Sound, &why);
  if (file == nullptr) {
    ReportLoadFailure("sound", path, OpenFailureText(why));
    return nullptr;
  }
  WavSound sound;
  if (soundFormatOf(file, path) == SoundFormat::Ogg) {
    OggFailure failure = DecodeOgg(file, &sound);
    std::fclose(file);
    if (failure != OggFailure::None) {
      ReportLoadFailure("sound", path, OggFailureText(failure));
      return nullptr;
    }
  } else {
    bool parsed = ParseWav(file, &sound);
    std::fclose(file);
    if (!parsed) {
      ReportLoadFailure("sound", path, "not an 8- or 16-bit PCM WAV file in 1 or 2 channels");
      return nullptr;
    }
  }
  if (!rateFits(sound.sampleRate)) {
    reportRate(path, sound.sampleRate);
    return nullptr;
  }
  alGetError();  // an error left by an earlier call is not this load's
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    ReportLoadFailure("sound", path, noBufferReason());
    return nullptr;
  }
  alBufferData(buffer, alFormatOf(sound.format), sound.samples.data(),
               static_cast<ALsizei>(sound.samples.size()), static_cast<ALsizei>(sound.sampleRate));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    ReportLoadFailure("sound", path, "OpenAL refused the samples");
    return nullptr;
  }
  return new gxtkSample(buffer);
}

int gxtkAudio::PlaySample(gxtkSample* sample, int channel, int flags) {
  checkChannel(channel);
  if (channel == kAudioMusicChannel) music.Stop();
  Channel& chan = channels[channel];
  if (chan.source == 0) alGenSources(1, &chan.source);
  alSourceStop(chan.source);
  // A null sample plays nothing: the source is left without a buffer.
  alSourcei(chan.source, AL_BUFFER, sample != nullptr ? static_cast<ALint>(sample->buffer) : 0);
  alSourcei(chan.source, AL_LOOPING, flags != 0 ? 1 : 0);
  alSourcePlay(chan.source);
  gc_shade(sample);
  chan.sample = sample;
  chan.state = 1;
  chan.flags = flags;
  return 0;
}

int gxtkAudio::StopChannel(int channel) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.state != 0) {
    alSourceStop(chan.source);
    chan.state = 0;
  }
  if (channel == kAudioMusicChannel) music.Stop();
  return 0;
}

int gxtkAudio::PauseChannel(int channel) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.state == 1) {
    if (playedOut(channel)) {
      noticeEnd(channel);
    } else {
      alSourcePause(chan.source);
      chan.state = 2;
    }
  }
  return 0;
}

int gxtkAudio::ResumeChannel(int channel) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.state == 2) {
    // Music whose queue ran dry before the pause would replay the played buffers: they are
    // refilled with what comes next first.
    if (channel == kAudioMusicChannel) music.Refill(false);
    alSourcePlay(chan.source);
    chan.state = 1;
  }
  return 0;
}

int gxtkAudio::ChannelState(int channel) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.state == 1 && playedOut(channel)) noticeEnd(channel);
  return chan.state;
}

int gxtkAudio::SetVolume(int channel, float volume) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.source == 0) alGenSources(1, &chan.source);
  alSourcef(chan.source, AL_GAIN, volume);
  return 0;
}

int gxtkAudio::SetPan(int channel, float pan) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.source == 0) alGenSources(1, &chan.source);
  alSource3f(chan.source, AL_POSITION, pan, 0.0f, 0.0f);
  return 0;
}

int gxtkAudio::SetRate(int channel, float rate) {
  checkChannel(channel);
  Channel& chan = channels[channel];
  if (chan.source == 0) alGenSources(1, &chan.source);
  alSourcef(chan.source, AL_PITCH, rate);
  return 0;
}

// A WAV file is loaded whole and played as a sample; an Ogg file plays from the file itself.
int gxtkAudio::PlayMusic(String path, int flags) {
  StopMusic();
  FlushDiscarded();
  OpenFailure why;
  std::FILE* file = OpenDataFile(path, FileKind::Sound, &why);
  if (file == nullptr) {
    ReportLoadFailure("sound", path, OpenFailureText(why));
    return -1;
  }
  if (soundFormatOf(file, path) == SoundFormat::Wav) {
    std::fclose(file);
    gxtkSample* sample = LoadSample(path);
    if (sample == nullptr) return -1;
    PlaySample(sample, kAudioMusicChannel, flags);
    return 0;
  }
  Channel& chan = channels[kAudioMusicChannel];
  if (chan.source == 0) alGenSources(1, &chan.source);
  OggFailure fileFailure = OggFailure::None;
  switch (music.Start(file, chan.source, flags != 0, &fileFailure)) {
    case MusicStartFailure::None:
      break;
    case MusicStartFailure::File:
      ReportLoadFailure("sound", path, OggFailureText(fileFailure));
      return -1;
    case MusicStartFailure::SampleRate:
      reportRate(path, music.SampleRate());
      return -1;
    case MusicStartFailure::NoBuffers:
      ReportLoadFailure("sound", path, noBufferReason());
      return -1;
    case MusicStartFailure::Refused:
      ReportLoadFailure("sound", path, "OpenAL refused the samples");
      return -1;
  }
  chan.sample = nullptr;
  chan.state = 1;
  chan.flags = flags;
  return 0;
}

int gxtkAudio::StopMusic() { return StopChannel(kAudioMusicChannel); }

int gxtkAudio::PauseMusic() { return PauseChannel(kAudioMusicChannel); }

int gxtkAudio::ResumeMusic() { return ResumeChannel(kAudioMusicChannel); }

int gxtkAudio::MusicState() { return ChannelState(kAudioMusicChannel); }

int gxtkAudio::SetMusicVolume(float volume) { return SetVolume(kAudioMusicChannel, volume); }

// The application's own pauses (state 2) are left alone, so they outlast a suspension.
void gxtkAudio::PauseAll() {
  for (Channel& chan : channels) {
    if (chan.state == 1 && sourceState(chan.source) == AL_PLAYING) alSourcePause(chan.source);
  }
}

void gxtkAudio::ResumeAll() {
  for (Channel& chan : channels) {
    if (chan.state == 1 && sourceState(chan.source) == AL_PAUSED) alSourcePlay(chan.source);
  }
}

// A buffer still attached to a source cannot be deleted; OpenAL reports that as an error and the
// name stays queued for the next call.
// The streamed music's queue is never detached here: its buffers are the stream's own, and a
// source that ran dry must keep the queue the next Update refills.
void gxtkAudio::FlushDiscarded() {
  if (discardedBuffers.empty()) return;
  for (int i = 0; i < kAudioChannelCount; ++i) {
    Channel& chan = channels[i];
    if (i == kAudioMusicChannel && music.Active()) continue;
    if (chan.state != 0 && sourceStopped(chan.source)) alSourcei(chan.source, AL_BUFFER, 0);
  }
  // An error left over from an earlier call would otherwise be read as this deletion's failure.
  alGetError();
  size_t kept = 0;
  for (uint32_t name : discardedBuffers) {
    ALuint buffer = name;
    alDeleteBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) discardedBuffers[kept++] = name;
  }
  discardedBuffers.resize(kept);
}

// A track played to its end lets go of its file and decoder at once; its state reads 0 at the
// next query, as a sample's does.
void gxtkAudio::Update() {
  if (!music.Active()) return;
  music.Refill(channels[kAudioMusicChannel].state == 1);
  if (music.Ended()) music.Stop();
}

// A track that has played to its end lets go of its file and decoder as soon as it is noticed.
void gxtkAudio::noticeEnd(int channel) {
  channels[channel].state = 0;
  if (channel == kAudioMusicChannel) music.Stop();
}

// Streamed music has played out only when the track is decoded to its end and the source has
// played it all; a source that ran dry in a stall plays on at the next Update.
bool gxtkAudio::playedOut(int channel) const {
  if (channel == kAudioMusicChannel && music.Active()) return music.Ended();
  return sourceStopped(channels[channel].source);
}
