import { useEffect, useState } from "react";
import { listMicrophones, type Microphone } from "../shared/capture";

/** The microphones, read again whenever one is plugged in or out. */
export function useMicrophones(): Microphone[] {
  const [microphones, setMicrophones] = useState<Microphone[]>([]);
  useEffect(() => {
    const read = () => void listMicrophones().then(setMicrophones);
    read();
    navigator.mediaDevices?.addEventListener?.("devicechange", read);
    return () => navigator.mediaDevices?.removeEventListener?.("devicechange", read);
  }, []);
  return microphones;
}
