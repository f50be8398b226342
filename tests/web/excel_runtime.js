// A stand-in of Excel's custom-functions runtime, of the tests' own: it loads
// the site's functions.js as Excel's runtime does (a classic script with
// CustomFunctions in scope), keeps what the script associates, and calls
// those functions with arguments in the forms Excel's documentation gives:
//   - a matrix (any[][]) parameter gets a range's values as rows of values,
//     a single value as a 1 x 1 matrix;
//   - an empty cell in a matrix arrives as 0; an omitted optional argument
//     as null;
//   - TRUE/FALSE as booleans, text as strings, numbers (dates too) as
//     numbers;
//   - an error value, with allowErrorForDataTypeAny, as a CustomFunctions.Error.
// A function's result is returned as it comes (an array, or the value of a
// promise); a thrown CustomFunctions.Error as { error: code, message }.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const ErrorCode = {
  divisionByZero: '#DIV/0!',
  invalidName: '#NAME?',
  invalidNumber: '#NUM!',
  invalidReference: '#REF!',
  invalidValue: '#VALUE!',
  notAvailable: '#N/A',
  nullReference: '#NULL!',
};

class CustomFunctionsError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
    this.message = message;
  }
}

// Loads functions.js into a fresh context; resolves to the runtime once the
// module is ready.
async function load(site) {
  const associated = new Map();
  const CustomFunctions = {
    Error: CustomFunctionsError,
    ErrorCode,
    associate(id, fn) {
      associated.set(id, fn);
    },
  };
  const context = vm.createContext({
    CustomFunctions,
    console,
    TextDecoder,
    WebAssembly,
    Promise,
    setTimeout,
    clearTimeout,
    Uint8Array,
    globalThis: undefined,
  });
  context.globalThis = context;
  const source = fs.readFileSync(path.join(site, 'functions.js'), 'utf8');
  vm.runInContext(source, context, { filename: 'functions.js' });
  await vm.runInContext('QuorvelWeb.ready', context);
  return new Runtime(associated, context);
}

class Runtime {
  constructor(associated, context) {
    this.associated = associated;
    this.context = context;
  }

  ids() {
    return [...this.associated.keys()].sort();
  }

  // Calls the function registered under `id` as Excel does; returns its
  // result, or { error, message } for a thrown error.
  async call(id, ...args) {
    const fn = this.associated.get(id);
    if (!fn) throw new Error(`no function ${id} associated`);
    try {
      return await fn(...args);
    } catch (e) {
      if (e instanceof CustomFunctionsError) return { error: e.code, message: e.message };
      throw e;
    }
  }

  // The same call returned without waiting, to tell a synchronous answer.
  callNow(id, ...args) {
    return this.associated.get(id)(...args);
  }

  // The bytes of the call block functions.js writes for these arguments.
  callBlock(name, args) {
    return Buffer.from(this.context.QuorvelWeb.callBlock(name, args));
  }
}

// An error value as Excel passes one to a function that allows them.
function errorValue(code) {
  return new CustomFunctionsError(code);
}

module.exports = { load, errorValue, ErrorCode };
