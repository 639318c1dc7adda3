import { useCallback, useMemo, useRef, useState } from "react";

export interface SavedRecordOptions<T> {
  /** Writes the whole record. */
  persist: (record: T) => Promise<unknown>;
  /** What is sent in place of the form, for fields that must never travel in the record. */
  prepare?: (record: T) => T;
  /** Whether two records are the same stored one (the form goes back only to its own stored state). */
  sameRecord?: (a: T, b: T) => boolean;
}

export interface SavedRecord<T> {
  form: T;
  /** The form as it is now, also from a handler that a past drawing created. */
  latest: () => T;
  setForm: (next: T | ((current: T) => T)) => void;
  /** The record as the core last stored it, or null for a form not yet saved. */
  stored: () => T | null;
  /** Starts editing a stored record. */
  begin: (record: T) => void;
  /** Forgets the stored record and shows `record`. */
  reset: (record: T) => void;
  /**
   * Sends the form (or `record`). A refused save brings the form back to the stored record, so that nothing
   * sent later overwrites what was saved before. Answers whether the record was stored.
   */
  save: (record?: T) => Promise<{ saved: true } | { saved: false; error: unknown }>;
}

const copy = <T>(record: T): T => structuredClone(record);

/** The form of one record that is saved as the user works: each change is sent whole, and nothing is lost on a refusal. */
export function useSavedRecord<T>(initial: T, options: SavedRecordOptions<T>): SavedRecord<T> {
  const [form, setState] = useState<T>(initial);
  const current = useRef<T>(initial);
  const stored = useRef<T | null>(null);
  const opts = useRef(options);
  opts.current = options;

  const setForm = useCallback((next: T | ((value: T) => T)) => {
    current.current = typeof next === "function" ? (next as (value: T) => T)(current.current) : next;
    setState(current.current);
  }, []);

  return useMemo(
    () => ({
      form,
      latest: () => current.current,
      setForm,
      stored: () => stored.current,
      begin: (record: T) => {
        stored.current = copy(record);
        setForm(copy(record));
      },
      reset: (record: T) => {
        stored.current = null;
        setForm(record);
      },
      save: async (record?: T) => {
        const { persist, prepare, sameRecord } = opts.current;
        const base = record ?? current.current;
        const sent = prepare ? prepare(base) : base;
        try {
          await persist(sent);
          stored.current = copy(sent);
          return { saved: true as const };
        } catch (error) {
          const back = stored.current;
          if (back && (!sameRecord || sameRecord(back, current.current))) setForm(copy(back));
          return { saved: false as const, error };
        }
      },
    }),
    [form, setForm],
  );
}
