/** What a secret field shows in place of a value that the keyring holds. */
export const storedSecretMask = "•".repeat(32);
export const shortMask = "•".repeat(8);
