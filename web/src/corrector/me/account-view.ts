// What `account_view` tells of the signed-in account: the devices that use
// it and whether it still needs an e-mail address.
export interface AccountDevice {
  id: string;
  name: string;
  // Seconds since the epoch of its last use.
  seen: number | null;
  this: boolean;
  letGo: boolean;
}

export interface AccountView {
  emailNeeded: boolean;
  // The account's six-digit number, which the team knows it by.
  number: string | null;
  devices: AccountDevice[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// Null unless the answer is a success carrying an account.
export function readAccountView(answer: unknown): AccountView | null {
  if (!isRecord(answer) || answer.ok !== true || !isRecord(answer.account)) return null;
  const { email_needed: emailNeeded, devices, number } = answer.account;
  return {
    emailNeeded: emailNeeded === true,
    number: typeof number === 'string' && /^\d{6}$/.test(number) ? number : null,
    devices: (Array.isArray(devices) ? devices : []).filter(isRecord).map((device) => ({
      id: typeof device.id === 'string' ? device.id : '',
      name: typeof device.name === 'string' ? device.name : '',
      seen: typeof device.seen === 'number' && Number.isFinite(device.seen) ? device.seen : null,
      this: device.this === true,
      letGo: device.let_go === true,
    })),
  };
}
