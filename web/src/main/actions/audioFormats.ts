/** The output formats of generated audio; the labels are shown as they stand. */
export const outputFormats: { value: string; label: string }[] = [
  { value: "mp3_22050_32", label: "MP3 22kHz 32kbps" },
  { value: "mp3_44100_32", label: "MP3 44kHz 32kbps" },
  { value: "mp3_44100_64", label: "MP3 44kHz 64kbps" },
  { value: "mp3_44100_96", label: "MP3 44kHz 96kbps" },
  { value: "mp3_44100_128", label: "MP3 44kHz 128kbps (recommended)" },
  { value: "mp3_44100_192", label: "MP3 44kHz 192kbps (Creator+)" },
  { value: "pcm_16000", label: "PCM 16kHz" },
  { value: "pcm_22050", label: "PCM 22kHz" },
  { value: "pcm_24000", label: "PCM 24kHz" },
  { value: "pcm_44100", label: "PCM 44kHz (Pro+)" },
  { value: "wav_44100", label: "WAV 44kHz (Pro+)" },
];

export const permissionHints = {
  text_to_speech: "hint.api_key_permissions_tts",
  sound_effects: "hint.api_key_permissions_sfx",
  voice_changer: "hint.api_key_permissions_vc",
  audio_isolation: "hint.api_key_permissions_iso",
} as const;
